# One place for the warning flags every target of ours uses.
add_library(veltrana_warnings INTERFACE)
target_compile_options(veltrana_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${VELTRANA_WERROR}>>:-Werror -Wno-error=maybe-uninitialized>
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8>)
