# The workbench: orbgui (every window of the system, on Qt Widgets) and the
# orbweaver program. The entry point is src/app/main.cpp.

find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Network)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

set(ORB_GUI_DIRS shell widgets vareditor ruleeditors rulenet simwindows printing)
set(ORB_GUI_SOURCES "")
foreach(dir IN LISTS ORB_GUI_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND ORB_GUI_SOURCES ${found})
endforeach()
file(GLOB ORB_GUI_RESOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/resources/*.qrc)

if(NOT ORB_GUI_SOURCES)
    return()
endif()

add_library(orbgui STATIC ${ORB_GUI_SOURCES} ${ORB_GUI_RESOURCES})
target_include_directories(orbgui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orbgui PUBLIC orbcore Qt6::Widgets Qt6::PrintSupport Qt6::Network)
target_compile_definitions(orbgui PRIVATE ORB_VERSION="${PROJECT_VERSION}")

if(EXISTS ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
    add_executable(orbweaver ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
    target_link_libraries(orbweaver PRIVATE orbgui)
endif()

# orbweaver-cli print: the one subcommand on the workbench's code, which
# draws the printed pages; the others stay on orbcore alone.
if(TARGET orbweaver-cli)
    target_sources(orbweaver-cli PRIVATE ${PROJECT_SOURCE_DIR}/src/cli/cmd_print.cpp)
    target_link_libraries(orbweaver-cli PRIVATE orbgui)
    target_compile_definitions(orbweaver-cli PRIVATE ORB_CLI_PRINT=1)
endif()

# The screenshots of the README (scripts/screenshots.sh).
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/screenshots/main.cpp)
    add_executable(orb-screenshots ${PROJECT_SOURCE_DIR}/tools/screenshots/main.cpp)
    target_link_libraries(orb-screenshots PRIVATE orbgui)
    # The closed loop of the tank example runs through the plant plug-in.
    target_compile_definitions(orb-screenshots PRIVATE
        ORB_EXAMPLE_CHANNELS="${CMAKE_BINARY_DIR}/examples/channels")
    add_dependencies(orb-screenshots tank_plant)
endif()
