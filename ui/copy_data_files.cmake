# Copies each of FILES (a ;-list) into DEST; a file that does not exist yet is reported.
foreach(file IN LISTS FILES)
    if(EXISTS "${file}")
        file(COPY "${file}" DESTINATION "${DEST}")
    else()
        message(WARNING "data file ${file} does not exist; not copied beside vornic")
    endif()
endforeach()
