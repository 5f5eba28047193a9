# Compiles go through ccache when the machine has it. Its cache lies outside
# the checkout, and paths below the source folder are hashed relative to it,
# so a fresh clone in another folder reuses what an earlier build compiled.
find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  get_filename_component(suite_ccache_base "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  # Precompiled headers are cached too: their macros and time stamps are
  # what ccache would otherwise refuse them for, and g++ must name the header
  # in its preprocessed output.
  set(suite_ccache_launcher env CCACHE_BASEDIR=${suite_ccache_base} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${SUITE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${suite_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${suite_ccache_launcher})
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
endif()
