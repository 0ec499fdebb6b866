# Core modules: every folder of src/ that belongs to orbcore becomes an
# object library orb_<name>; orbcore is made of all of them. Tests link the
# object libraries of the module they test and its closure only.
#
# Every folder is seen through a view of its own under the build tree
# (views/<folder>/<folder> links to src/<folder>), and a target's include
# path holds the views of the folders it declares and no others: an include
# of an undeclared folder's header is not found and fails to compile.

set(ORB_VIEWS ${CMAKE_BINARY_DIR}/views)
set(ORB_CORE_OBJECTS "")
set(ORB_CORE_MODULES "")
set(ORB_CORE_VIEWS "")

# orb_folder_view(folder): the view of one whole folder; its path in
# ORB_VIEW_<folder>.
function(orb_folder_view folder)
    file(MAKE_DIRECTORY ${ORB_VIEWS}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${ORB_VIEWS}/${folder}/${folder} SYMBOLIC)
    set(ORB_VIEW_${folder} ${ORB_VIEWS}/${folder} PARENT_SCOPE)
endfunction()

# orb_face_view(name folder header...): an interface target orb_face_<name>
# that shows only the headers given of a folder (views/faces/<name>/<folder>/),
# and links that folder's library without its other headers. A folder lends
# a face to another that may use some of its pieces and nothing else.
function(orb_face_view name folder)
    set(root ${ORB_VIEWS}/faces/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS ARGN)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${folder}/${header})
            message(FATAL_ERROR "face ${name}: src/${folder}/${header} does not exist")
        endif()
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder}/${header} ${root}/${folder}/${header}
             SYMBOLIC)
    endforeach()
    add_library(orb_face_${name} INTERFACE)
    target_include_directories(orb_face_${name} INTERFACE ${root})
    target_link_libraries(orb_face_${name} INTERFACE $<LINK_ONLY:orb_gui_${folder}>)
endfunction()

# orb_core_module(name dep...): the module and, in link order, every module
# it needs; each of them is declared before it.
function(orb_core_module name)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    orb_folder_view(${name})
    set(closure orb_${name})
    set(views ${ORB_VIEW_${name}})
    foreach(dep IN LISTS ARGN)
        if(NOT TARGET orb_${dep})
            message(FATAL_ERROR "core module ${name}: ${dep} is not declared before it")
        endif()
        list(APPEND closure orb_${dep})
        list(APPEND views ${ORB_VIEWS}/${dep})
    endforeach()
    add_library(orb_${name} OBJECT ${sources})
    target_include_directories(orb_${name} PUBLIC ${views})
    set_property(GLOBAL PROPERTY ORB_CLOSURE_${name} ${closure})
    set(ORB_CORE_OBJECTS ${ORB_CORE_OBJECTS} $<TARGET_OBJECTS:orb_${name}> PARENT_SCOPE)
    set(ORB_CORE_MODULES ${ORB_CORE_MODULES} ${name} PARENT_SCOPE)
    set(ORB_CORE_VIEWS ${ORB_CORE_VIEWS} ${ORB_VIEW_${name}} PARENT_SCOPE)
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
