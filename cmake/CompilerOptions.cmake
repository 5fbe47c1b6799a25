# Options every target of the system is compiled with.
#
# Sources are UTF-8; narrow literals become GBK bytes, the code page the system's texts live in.  The
# compiler is told GB18030, the superset that encodes every GBK character with the same bytes, because the
# standard headers hold a few characters (such as the micro sign) that GBK lacks.
add_compile_options(
  -Wall -Wextra
  $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
  $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>
)
# g++ collects its garbage early and often (by default its heap grows by at most a third past at most 128 MiB);
# a test source with its headers allocates over a gigabyte, and a sixth of its compile time went to collecting.
# Collecting later costs up to about a gigabyte per compiler process.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
endif()
if(ZYL_WERROR)
  add_compile_options(-Werror)
endif()

# The sanitize build also checks the preconditions the code states with ZYL_EXPECT (win/expect.h).
if(ZYL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ZYL_CHECK_EXPECTATIONS)
endif()
