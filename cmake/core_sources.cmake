# The sources of the core library, which the program, its tests and the fuzz targets share:
# VANTREL_CORE_SOURCES, from the tree at VANTREL_ROOT for the system VANTREL_SYSTEM (posix or
# windows).
file(GLOB VANTREL_CORE_SOURCES CONFIGURE_DEPENDS ${VANTREL_ROOT}/input/*.cpp
     ${VANTREL_ROOT}/c3d/*.cpp ${VANTREL_ROOT}/picture/*.cpp ${VANTREL_ROOT}/table/*.cpp ${VANTREL_ROOT}/conversion/*.cpp ${VANTREL_ROOT}/conversion/legacy/*.cpp ${VANTREL_ROOT}/files/*.cpp
     ${VANTREL_ROOT}/files/${VANTREL_SYSTEM}/*.cpp)
