# make run   install what is missing, build, start the application
# make test  install what is missing, build, run the tests
# make asan  the same in build-asan with AddressSanitizer and UndefinedBehaviorSanitizer
# make tsan  build-tsan with ThreadSanitizer, runs the tests that start threads or processes of
#            the program: the ctest label "threads", which a test carries when its name holds a
#            word of QUORVI_THREAD_TESTS (cmake/Quorvi.cmake): Print, Clipboard, Thread, Process,
#            Lock and the like. A new test of that kind takes such a word into its name.
#            The sanitizer builds give each test longer than the 300 s of `make test`
#            (QUORVI_TEST_TIMEOUT in CMakeLists.txt), and the tests' own waits stretch alike.
# make bench the benchmarks, then the reference print job against the peer's batch printer
#            (bench/fresh-prints.sh: 100 fresh `/pt` and `/p` jobs a mode, counting crashes; not run)
# WERROR=1   any compiler warning stops the build (as the CI builds); WERROR=0 lets it go again
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS  ?= $(shell nproc)
WERROR ?=
# The warnings setting, given to cmake when WERROR is set (the build folder keeps it).
WERROR_OPTION = $(if $(WERROR),-DQUORVI_WERROR=$(if $(filter 0,$(WERROR)),OFF,ON))

.PHONY: all deps build run test asan tsan bench clean

all: build

deps:
	@sh tools/install-deps.sh packages.txt

$(BUILD)/build.ninja: | deps
	cmake -S . -B "$(BUILD)" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_OPTION)

build: deps $(BUILD)/build.ninja
	$(if $(WERROR),cmake -S . -B "$(BUILD)" $(WERROR_OPTION))
	cmake --build "$(BUILD)" -j $(JOBS)

run: build
	"$(BUILD)/app/quorvi3"

test: build
	cd "$(BUILD)" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Leaks are not checked: Qt and fontconfig keep caches until exit.
asan: deps
	cmake -S . -B "$(ASAN_BUILD)" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVI_SANITIZE=ON \
	  $(WERROR_OPTION)
	cmake --build "$(ASAN_BUILD)" -j $(JOBS)
	cd "$(ASAN_BUILD)" && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Qt is not built with ThreadSanitizer: tools/tsan.supp leaves Qt's own calls into the C library
# unchecked, as its other accesses are (the file says why); our code is never suppressed. The
# tests start programs (pdftoppm, lpadmin) from a process with threads: die_after_fork=0. The
# sanitizer splits its options at spaces and colons, so the suppressions' path goes in quotes.
tsan: deps
	cmake -S . -B "$(TSAN_BUILD)" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVI_TSAN=ON \
	  $(WERROR_OPTION)
	cmake --build "$(TSAN_BUILD)" -j $(JOBS)
	supp='$(subst ','\'',$(CURDIR))/tools/tsan.supp' && cd "$(TSAN_BUILD)" && \
	  QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=\"$$supp\"" \
	  ctest --output-on-failure -j $(JOBS) -L threads

# The reference job as users print it (`quorvi3 /pt`, a whole process) against the peer's batch
# printer where glabels is installed, on every core and on two. bench/print_job times the same
# kind of job inside one process, for profiling (not run here).
bench: build
	@for b in "$(BUILD)"/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	@BUILD="$(BUILD)" sh bench/compare-peer.sh

clean:
	rm -rf "$(BUILD)" "$(ASAN_BUILD)" "$(TSAN_BUILD)"
