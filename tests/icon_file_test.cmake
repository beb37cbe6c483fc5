# The Windows icon file draw_assets writes: one PNG picture of every size asked for up to
# 256 pixels, each found where the file's directory says, at the size the directory names.
#
#     cmake -DDRAW_ASSETS=<program> -DWORK_DIR=<folder> -P icon_file_test.cmake

# 22 is a size no other Windows icon has, 256 is written as 0 in the directory, and 257 is
# too large for the file.
set(asked 16 22 256 257)
set(expected 16 22 256)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(icon "${WORK_DIR}/quatrolle.ico")
execute_process(
    COMMAND "${DRAW_ASSETS}" --ico "${icon}" "${WORK_DIR}/tiles.bmp" "${WORK_DIR}/icons" ${asked}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "draw_assets failed: ${result}")
endif()
file(READ "${icon}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR fileSize "${hexLength} / 2")

# The number of `count` bytes at `offset`, little-endian unless BIG is given.
function(read_number out offset count)
    set(hex "")
    foreach(i RANGE 1 ${count})
        math(EXPR at "2 * (${offset} + ${i} - 1)")
        string(SUBSTRING "${bytes}" ${at} 2 byte)
        if(ARGV3 STREQUAL "BIG")
            string(APPEND hex "${byte}")
        else()
            set(hex "${byte}${hex}")
        endif()
    endforeach()
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

function(expect what actual wanted)
    if(NOT "${actual}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${what}: ${actual}, expected ${wanted}")
    endif()
endfunction()

read_number(reserved 0 2)
read_number(type 2 2)
read_number(count 4 2)
expect("reserved word" ${reserved} 0)
expect("file type (1 for icons)" ${type} 1)
list(LENGTH expected expectedCount)
expect("pictures" ${count} ${expectedCount})

set(entry 6)
foreach(size IN LISTS expected)
    read_number(width ${entry} 1)
    read_number(height "${entry} + 1" 1)
    math(EXPR stored "${size} % 256")
    expect("width byte of the ${size} pixel entry" ${width} ${stored})
    expect("height byte of the ${size} pixel entry" ${height} ${stored})
    read_number(length "${entry} + 8" 4)
    read_number(offset "${entry} + 12" 4)
    math(EXPR end "${offset} + ${length}")
    if(end GREATER fileSize)
        message(FATAL_ERROR "the ${size} pixel picture ends at ${end}, past the file's ${fileSize}")
    endif()
    math(EXPR signatureAt "2 * ${offset}")
    string(SUBSTRING "${bytes}" ${signatureAt} 16 signature)
    expect("signature of the ${size} pixel picture" "${signature}" "89504e470d0a1a0a")
    # The PNG's width follows its signature, the IHDR chunk's length and its type.
    read_number(pngWidth "${offset} + 16" 4 BIG)
    read_number(pngHeight "${offset} + 20" 4 BIG)
    expect("width of the ${size} pixel picture" ${pngWidth} ${size})
    expect("height of the ${size} pixel picture" ${pngHeight} ${size})
    math(EXPR entry "${entry} + 16")
endforeach()
