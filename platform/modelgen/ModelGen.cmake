# veltrano_model(<target> MODEL <json> UNIT <unit> [NAMESPACE <ns>]
#                [SOURCES <hand-written .cpp>...] [DEPS <libraries>...])
# Runs modelgen whenever the model description or the tool changes and
# builds library <target> from the generated code (few translation units)
# plus the hand-written hooks, derivations and operations, linked to objsys
# and objsys_ocl (members derived by OCL are computed through it).
# The generated headers land in the current build folder, which is on the
# include path from the build root: "#include \"model/<unit>_classes.h\"".
function(veltrano_model target)
  cmake_parse_arguments(A "" "MODEL;UNIT;NAMESPACE" "SOURCES;DEPS" ${ARGN})
  if(NOT A_MODEL OR NOT A_UNIT)
    message(FATAL_ERROR "veltrano_model(${target}) needs MODEL and UNIT")
  endif()
  get_filename_component(json ${A_MODEL} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(generated ${out}/${A_UNIT}_classes.h ${out}/${A_UNIT}_lists.h
                ${out}/${A_UNIT}_classes.cpp ${out}/${A_UNIT}_meta.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND modelgen ${json} ${out} ${A_UNIT} ${A_NAMESPACE}
    DEPENDS ${json} modelgen
    COMMENT "modelgen: ${A_UNIT} from ${A_MODEL}"
    VERBATIM)
  veltrano_library(${target} SOURCES ${generated} ${A_SOURCES} DEPS objsys objsys_ocl ${A_DEPS})
endfunction()
