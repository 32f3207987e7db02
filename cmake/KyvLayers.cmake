# The layers of the build and the one generator convention.
#
# Every folder of code is one library target with its own include root: the
# folder itself. A target sees the folders of the layers it declares with
# DEPENDS, and through them their own; nothing else. kyv_layer also records
# each layer in a manifest (build/layers.txt) that the include check
# (cmake/check_layers.py, run by the tests) reads: it fails when a file of one
# layer includes a file of a layer that the first does not depend on, so an
# include pointing up the stack cannot come back, and when a layer that is not
# part of the platform stand-in includes an operating-system header.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# kyv_layer(<target> [STATIC|SHARED|INTERFACE]     (default STATIC)
#           [PLATFORM]              a layer of the platform stand-in: the only
#                                   kind that may include operating-system
#                                   headers
#           [FOLDERS <dir>...]      folders of the layer, relative to this one
#                                   (default: this one)
#           [INCLUDES <dir>...]     its public include roots (default: the
#                                   first folder); generated folders go here
#           [VIEWS <dir>...]        further include roots whose files belong to
#                                   other layers (their OWNS or folders)
#           [OWNS <file>...]        headers kept elsewhere that belong to it
#                                   (the client-facing headers of varnis/include)
#           [DEPENDS <layer>...]    layers below that it uses, linked PUBLIC
#           [SOURCES <file>...])
function(kyv_layer name)
  cmake_parse_arguments(L "STATIC;SHARED;INTERFACE;PLATFORM" "" "FOLDERS;OWNS;INCLUDES;VIEWS;DEPENDS;SOURCES" ${ARGN})
  if(NOT L_FOLDERS)
    set(L_FOLDERS .)
  endif()
  set(folders)
  foreach(folder ${L_FOLDERS})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND folders ${folder})
  endforeach()
  if(NOT L_INCLUDES)
    list(GET folders 0 L_INCLUDES)
  endif()
  set(includes)
  foreach(folder ${L_INCLUDES})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND includes ${folder})
  endforeach()
  set(views)
  foreach(folder ${L_VIEWS})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND views ${folder})
  endforeach()
  if(L_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes} ${views})
    target_link_libraries(${name} INTERFACE ${L_DEPENDS})
  else()
    if(L_SHARED)
      add_library(${name} SHARED ${L_SOURCES})
    else()
      add_library(${name} STATIC ${L_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${includes} ${views})
    target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  endif()

  set(owned)
  foreach(file ${L_OWNS})
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND owned ${file})
  endforeach()
  list(APPEND folders ${includes})
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL APPEND PROPERTY KYV_LAYERS ${name})
  set_property(GLOBAL PROPERTY KYV_LAYER_FOLDERS_${name} ${folders})
  set_property(GLOBAL PROPERTY KYV_LAYER_OWNS_${name} ${owned})
  set_property(GLOBAL PROPERTY KYV_LAYER_DEPENDS_${name} ${L_DEPENDS})
  set_property(GLOBAL PROPERTY KYV_LAYER_PLATFORM_${name} ${L_PLATFORM})
endfunction()

# Adds folders (generated headers, for example) or owned files to a layer
# declared before.
function(kyv_layer_add name)
  cmake_parse_arguments(L "" "" "FOLDERS;DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KYV_LAYER_FOLDERS_${name} ${L_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY KYV_LAYER_DEPENDS_${name} ${L_DEPENDS})
endfunction()

# Writes build/layers.txt: one block per layer, "layer NAME", then "platform"
# for a platform layer, then "folder", "owns" and "depends" lines. Only layer
# names count among the dependencies.
function(kyv_write_layer_manifest)
  get_property(layers GLOBAL PROPERTY KYV_LAYERS)
  set(text "# Written by CMake (cmake/KyvLayers.cmake); read by cmake/check_layers.py.\n")
  foreach(layer ${layers})
    string(APPEND text "layer ${layer}\n")
    get_property(platform GLOBAL PROPERTY KYV_LAYER_PLATFORM_${layer})
    if(platform)
      string(APPEND text "platform\n")
    endif()
    get_property(folders GLOBAL PROPERTY KYV_LAYER_FOLDERS_${layer})
    foreach(folder ${folders})
      string(APPEND text "folder ${folder}\n")
    endforeach()
    get_property(owned GLOBAL PROPERTY KYV_LAYER_OWNS_${layer})
    foreach(file ${owned})
      string(APPEND text "owns ${file}\n")
    endforeach()
    get_property(depends GLOBAL PROPERTY KYV_LAYER_DEPENDS_${layer})
    foreach(dep ${depends})
      if(dep IN_LIST layers)
        string(APPEND text "depends ${dep}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${text}")
endfunction()

# kyv_generate(<name> SCRIPT <gen_*.py> [INPUTS <file>...] OUTPUTS <file>...)
#
# Every build-time generator follows one rule: a script named gen_<what>.py
# beside its data, run with the found Python interpreter as
#     gen_<what>.py OUTDIR INPUT...
# writing the named OUTPUTS into OUTDIR, which is
# build/generated/<the folder's path in the source tree>. Sets <name>_DIR and
# <name>_OUTPUTS (full paths) in the caller's scope (kyv_generated_dir gives
# the folder elsewhere); the custom target <name> runs the generator.
function(kyv_generate name)
  cmake_parse_arguments(G "" "SCRIPT" "INPUTS;OUTPUTS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(dir ${PROJECT_BINARY_DIR}/generated/${rel})
  list(TRANSFORM G_OUTPUTS PREPEND ${dir}/ OUTPUT_VARIABLE outputs)
  list(TRANSFORM G_INPUTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE inputs)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/${G_SCRIPT})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND Python3::Interpreter ${script} ${dir} ${inputs}
    DEPENDS ${script} ${inputs}
    COMMENT "Generating ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${outputs})
  set(${name}_DIR ${dir} PARENT_SCOPE)
  set(${name}_OUTPUTS ${outputs} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY KYV_GENERATED_DIR_${name} ${dir})
endfunction()

# kyv_generated_dir(<var> <name>): the output folder of the generator <name>,
# from anywhere in the tree.
function(kyv_generated_dir var name)
  get_property(dir GLOBAL PROPERTY KYV_GENERATED_DIR_${name})
  set(${var} ${dir} PARENT_SCOPE)
endfunction()
