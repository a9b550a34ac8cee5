# The two commands of the README:
#   make demo  - builds the module and shows it at work in the simulated host
#   make test  - builds every preset and runs every test, native and under wine
#   make dist  - builds the module and packs the release zips for authors
#                into dist/ (scripts/make-dist.sh)
# Both install what they need first (scripts/setup.sh, idempotent). Set-up
# and builds print one line per step; their output goes to build/logs/,
# and a step that fails shows why and where its log is.

PRESETS := native native-asan native-tsan win32
BUILDS := $(addprefix build-,$(PRESETS))
TESTS := $(addprefix test-,$(PRESETS))

.PHONY: demo test dist setup check-damaged-source check-dist build fuzz $(BUILDS) $(TESTS)

setup:
	@./scripts/setup.sh

$(BUILDS): build-%: setup
	@./scripts/step.sh "build: $*" build/logs/build-$*.log ./scripts/build-preset.sh $*

$(TESTS): test-%: build-%
	@ctest --preset $*

build: build-native build-win32

demo: build
	@./scripts/demo.sh

# A damaged source tarball must stop the set-up; checked on a copy of the
# tree with the files that the set-up has just downloaded.
check-damaged-source: setup
	@./scripts/step.sh "check: a damaged source tarball stops the set-up" \
	  build/logs/check-damaged-source.log ./scripts/check-damaged-source.sh

# The release for authors (scripts/make-dist.sh): dist/tornello-VERSION.zip
# with the DLL, its notices, the guide, the license and the tool's folder,
# and dist/tornello-VERSION-source.zip with the source of all of it.
dist: build-win32
	@./scripts/make-dist.sh

# The zips, made twice in a scratch folder and unpacked: their files, the
# notices and imports of every binary, the source, and tornello-play.exe run
# under wine from the unpacked tool folder against the native preset's tool.
check-dist: build-native build-win32
	@./scripts/step.sh "check: the release zip" build/logs/check-dist.log ./scripts/check-dist.sh

test: check-damaged-source check-dist $(TESTS)
	@echo "All tests passed in: $(PRESETS)"

# Not part of `make test`: runs one fuzz target with libFuzzer, all code
# instrumented (scripts/run-fuzz.sh), for SECONDS (60 by default) or RUNS inputs:
#   make fuzz TARGET=fuzz_split_ogg_by_loop_tags SECONDS=600
fuzz:
	@$(if $(TARGET),,$(error make fuzz needs TARGET=, one of: $(addprefix fuzz_,$(notdir $(wildcard tests/fuzz/corpus/*)))))
	@./scripts/run-fuzz.sh $(TARGET) $(if $(RUNS),--runs $(RUNS),$(SECONDS))
