# Core modules: every folder of src/ that belongs to orbcore becomes an
# object library orb_<name>; orbcore is made of all of them. Tests link the
# object libraries of the module they test and its closure only, so a module
# that does not build yet does not stop the tests of the modules below it.

set(ORB_CORE_OBJECTS "")
set(ORB_CORE_MODULES "")

function(orb_core_module name)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    set(closure "")
    foreach(dep IN LISTS ARGN)
        if(TARGET orb_${dep})
            list(APPEND closure orb_${dep})
        endif()
    endforeach()
    if(sources)
        add_library(orb_${name} OBJECT ${sources})
        target_include_directories(orb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        set_property(GLOBAL PROPERTY ORB_CLOSURE_${name} orb_${name} ${closure})
        set(ORB_CORE_OBJECTS ${ORB_CORE_OBJECTS} $<TARGET_OBJECTS:orb_${name}> PARENT_SCOPE)
        set(ORB_CORE_MODULES ${ORB_CORE_MODULES} ${name} PARENT_SCOPE)
    else()
        set_property(GLOBAL PROPERTY ORB_CLOSURE_${name} ${closure})
    endif()
endfunction()

# orb_link_closure(target module [module...]): links the object libraries
# of the module and of everything it depends on, and those of the further
# modules given (a test program may use more than its module includes).
function(orb_link_closure target name)
    set(closure "")
    foreach(module IN ITEMS ${name} ${ARGN})
        get_property(more GLOBAL PROPERTY ORB_CLOSURE_${module})
        list(APPEND closure ${more})
    endforeach()
    list(REMOVE_DUPLICATES closure)
    foreach(lib IN LISTS closure)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
