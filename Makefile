# The project's whole set-up: `make run` builds the program and starts it in
# the folder make was called from; `make test` builds the checked build and
# runs every test. Both install what they are missing first.

ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
HERE := $(CURDIR)

.PHONY: run build test deps clean format

run: build
	@cd "$(HERE)" && exec "$(ROOT)/build/release/pelmora"

build: deps
	@cmake --preset release -S "$(ROOT)" >/dev/null
	@cmake --build "$(ROOT)/build/release"

test: deps
	cmake --preset test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/test"
	cd "$(ROOT)" && ctest --preset test

deps:
	@"$(ROOT)/scripts/ensure-deps"

format:
	cd "$(ROOT)" && git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf "$(ROOT)/build"
