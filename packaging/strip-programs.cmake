# Run by cpack after it has installed the files into its staging folder:
# strips the programs as Debian's dh_strip does. CPACK_STRIP_FILES leaves
# the compiler's .comment and .note sections in place.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND "${CPACK_MEMO_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
