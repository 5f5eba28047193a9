# The sanitizer tree's configuration, shared by test.sh --sanitize and
# fuzz.sh: one tree, built by clang, holds the sanitized tests and the fuzz
# targets, so the code under both is compiled once.
sanitize_dir=${FUZZ_BUILD_DIR:-build-asan}
# No debug information by default: a report still names each frame's function
# (from the symbol table) and UndefinedBehaviorSanitizer's its file and line
# (from its own check data); the line tables of the other frames cost a tenth
# of the build and of its links. SUITE_SANITIZE_DEBUG=-g1 brings them back to
# read a report line by line. The libraries at -O1: unoptimised, instrumented code
# builds in a third of the time but runs the tests some ten times slower. The
# test programs' own code, mostly assertions around calls into the libraries,
# stays unoptimised as in the main tree: it builds in half the time.
# Under the sanitizers a process costs more to start
# than most tests take to run: each test program runs as four shards instead
# of a process a test.
debug=${SUITE_SANITIZE_DEBUG:--g0}
sanitize_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DSUITE_SANITIZE=ON -DSUITE_FUZZ=ON -DSUITE_BENCH=OFF -DSUITE_TEST_SHARDS=4 -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 $debug -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 $debug -DNDEBUG")
