# The workbench: one static library per GUI folder of src/, each seeing the
# headers of the folders it declares only (views, cmake/OrbModules.cmake),
# and the orbweaver program (src/app). The layering:
#
#   orbcore <- widgets <- shell <- vareditor, ruleeditors, rulenet,
#                                  simwindows, printing <- app
#
# A window folder never sees another window folder; printing sees the
# painters the windows lend it (orb_face_view), the program sees each
# folder's registration header.

find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Network)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

set(ORB_GUI_LIBRARIES "")

# orb_gui_library(name [USES folder...] [SEES face...] [QT component...]):
# src/<name>/ as orb_gui_<name>, on orbcore and Qt Widgets, with the GUI
# folders it uses (their headers and their code, passed on to its users)
# and the faces it sees (for itself only). ORB_INCLUDE_SET on the target
# lists what its sources see, for the layering tests.
function(orb_gui_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;SEES;QT")
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp
         ${PROJECT_SOURCE_DIR}/src/${name}/*.h)
    orb_folder_view(${name})
    add_library(orb_gui_${name} STATIC ${sources})
    target_include_directories(orb_gui_${name} PUBLIC ${ORB_VIEW_${name}})
    set(uses orbcore Qt6::Widgets)
    foreach(component IN LISTS arg_QT)
        list(APPEND uses Qt6::${component})
    endforeach()
    foreach(folder IN LISTS arg_USES)
        list(APPEND uses orb_gui_${folder})
    endforeach()
    set(sees "")
    foreach(face IN LISTS arg_SEES)
        list(APPEND sees orb_face_${face})
    endforeach()
    target_link_libraries(orb_gui_${name} PUBLIC ${uses} PRIVATE ${sees})
    set_property(TARGET orb_gui_${name} PROPERTY ORB_INCLUDE_SET orb_gui_${name} ${uses} ${sees})
    set(ORB_GUI_LIBRARIES ${ORB_GUI_LIBRARIES} orb_gui_${name} PARENT_SCOPE)
endfunction()

orb_gui_library(widgets)
orb_gui_library(shell USES widgets QT Network)
orb_gui_library(vareditor USES shell widgets)
orb_gui_library(ruleeditors USES shell widgets)
orb_gui_library(rulenet USES shell widgets)
orb_gui_library(simwindows USES shell widgets)
orb_gui_library(analysis USES shell widgets)

# The painters the printed pages share with the windows, with the headless
# geometry they are drawn from.
orb_face_view(rulenet_painter rulenet rule_net_picture.h net_geometry.h)
orb_face_view(vareditor_painter vareditor membership_picture.h mbf_geometry.h)
orb_face_view(ruleeditors_painter ruleeditors rule_table_picture.h rule_table.h)
orb_gui_library(printing USES shell widgets QT PrintSupport
                SEES rulenet_painter vareditor_painter ruleeditors_painter)

file(GLOB ORB_GUI_RESOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/resources/*.qrc)
target_sources(orb_gui_shell PRIVATE ${ORB_GUI_RESOURCES})
target_compile_definitions(orb_gui_shell PRIVATE ORB_VERSION="${PROJECT_VERSION}")

# The program: the shell, the widgets and one registration header per
# window folder; printing also lends it the print without a window
# (orbweaver --print).
set(ORB_APP_SEES "")
foreach(folder IN ITEMS vareditor ruleeditors rulenet simwindows analysis)
    orb_face_view(${folder}_register ${folder} ${folder}_register.h)
    list(APPEND ORB_APP_SEES orb_face_${folder}_register)
endforeach()
orb_face_view(printing_register printing printing_register.h print_batch.h)
list(APPEND ORB_APP_SEES orb_face_printing_register)
orb_folder_view(app)
add_library(orb_app_view INTERFACE)
target_include_directories(orb_app_view INTERFACE ${ORB_VIEW_app})
file(GLOB ORB_APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp
     ${PROJECT_SOURCE_DIR}/src/app/*.h)
add_executable(orbweaver ${ORB_APP_SOURCES})
set(ORB_APP_USES orb_app_view orb_gui_shell orb_gui_widgets CLI11::CLI11 ${ORB_APP_SEES})
target_link_libraries(orbweaver PRIVATE ${ORB_APP_USES})
set_property(TARGET orbweaver PROPERTY ORB_INCLUDE_SET ${ORB_APP_USES})

# The whole workbench with every header of src/: for the tests, the
# benchmarks and the tools, which look inside every folder.
add_library(orbgui INTERFACE)
target_link_libraries(orbgui INTERFACE ${ORB_GUI_LIBRARIES})
target_include_directories(orbgui INTERFACE ${PROJECT_SOURCE_DIR}/src)

# The screenshots of the README (scripts/screenshots.sh).
add_executable(orb-screenshots ${PROJECT_SOURCE_DIR}/tools/screenshots/main.cpp)
target_link_libraries(orb-screenshots PRIVATE orbgui)
# The closed loop of the tank example runs through the plant plug-in.
target_compile_definitions(orb-screenshots PRIVATE
    ORB_EXAMPLE_CHANNELS="${CMAKE_BINARY_DIR}/examples/channels")
add_dependencies(orb-screenshots tank_plant)
