# Warnings for our own targets; call tavrio_warnings(target).
function(tavrio_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                           -Wnon-virtual-dtor -Wimplicit-fallthrough)
endfunction()

# A static library of the .cpp files of the calling folder (a placeholder source while the folder
# has none yet).
function(tavrio_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(REMOVE_ITEM sources ${ARGN})
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    tavrio_warnings(${name})
endfunction()
