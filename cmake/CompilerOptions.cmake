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

# lld links a test program in about a third of the CPU time of the default linker, and CI links some two
# hundred programs in each build kind.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZYL_HAVE_LLD)
if(ZYL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The sanitize build also checks the preconditions the code states with ZYL_EXPECT (win/expect.h).
if(ZYL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ZYL_CHECK_EXPECTATIONS)
endif()

# Unity builds (ZYL_UNITY_BUILD, groups made by zyl_group_sources in ZylTargets.cmake): GCC takes the sources a
# group includes for headers and would warn of types of theirs that use an anonymous namespace
# (-Wsubobject-linkage), which is only a fault in a real header.
if(ZYL_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
