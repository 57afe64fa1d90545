# The source lists of the translator and of the program around it, for the main build and the
# fuzz build alike. FORT2PLI_ROOT is the project's top folder.
file(GLOB_RECURSE FORT2PLI_CORE_SOURCES CONFIGURE_DEPENDS
  ${FORT2PLI_ROOT}/src/driver/*.cc ${FORT2PLI_ROOT}/src/expr/*.cc
  ${FORT2PLI_ROOT}/src/control/*.cc ${FORT2PLI_ROOT}/src/units/*.cc
  ${FORT2PLI_ROOT}/src/decl/*.cc ${FORT2PLI_ROOT}/src/io/*.cc)
# The program around it, in one folder a concern; main.cc is the command's own.
file(GLOB_RECURSE FORT2PLI_APP_SOURCES CONFIGURE_DEPENDS ${FORT2PLI_ROOT}/src/app/*.cc)
list(REMOVE_ITEM FORT2PLI_APP_SOURCES ${FORT2PLI_ROOT}/src/app/main.cc)
