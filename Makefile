# The project's whole set-up: `make run` builds the program and starts it in
# the folder make was called from; `make test` builds the checked build and
# runs every test. Both install what they are missing first.

ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
HERE := $(CURDIR)

.PHONY: run build test package deps clean format

run: build
	@cd "$(HERE)" && exec "$(ROOT)/build/release/pelmora"

build: deps
	@cmake --preset release -S "$(ROOT)" >/dev/null
	@cmake --build "$(ROOT)/build/release"

test: deps
	cmake --preset test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/test"
	cd "$(ROOT)" && ctest --preset test

# The Debian package of the release program, its manual page and guide.
package: build
	@rm -rf "$(ROOT)/build/package"
	@cpack --config "$(ROOT)/build/release/CPackConfig.cmake" -G DEB -B "$(ROOT)/build/package" \
	  >"$(ROOT)/build/release/cpack.log" 2>&1 || { cat "$(ROOT)/build/release/cpack.log"; exit 1; }
	@ls "$(ROOT)"/build/package/*.deb

deps:
	@"$(ROOT)/scripts/ensure-deps"

format:
	cd "$(ROOT)" && git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf "$(ROOT)/build"
