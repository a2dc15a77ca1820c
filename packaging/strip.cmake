# Run by CPack once it has staged the package's files: strips the programs
# and the audio module the way Debian's dh_strip does, keeping only the
# symbols needed to run them and dropping the .comment and .note sections.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
file(GLOB modules "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*/toks/*.so")
if(NOT programs)
    message(FATAL_ERROR "strip.cmake: no programs staged under "
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs modules)
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                            --strip-unneeded ${program}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "strip.cmake: could not strip ${program}")
    endif()
endforeach()
