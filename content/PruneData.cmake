# Removes from the data folder and its plain copy every file that no content source makes any more
# (a source removed or renamed), so that both hold exactly the outputs listed in MANIFEST.
#   cmake -DMANIFEST=<file> -DDATA_DIR=<dir> -DPLAIN_DIR=<dir> -P PruneData.cmake
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${MANIFEST} outputs)
foreach(dir ${DATA_DIR} ${PLAIN_DIR})
    if(NOT IS_DIRECTORY ${dir})
        continue()
    endif()
    file(GLOB_RECURSE present RELATIVE ${dir} ${dir}/*)
    foreach(file ${present})
        if(NOT file IN_LIST outputs)
            message(STATUS "Content: removing ${dir}/${file}, which no source makes")
            file(REMOVE ${dir}/${file})
        endif()
    endforeach()
endforeach()
