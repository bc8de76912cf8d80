# The project's whole set-up: `make run` builds the program and starts it in
# the folder make was called from; `make test` builds the checked build and
# runs every test. Both install what they are missing first.

ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
# The folder make was called from. GNU make sets CURDIR after -C, so it is
# taken from the PWD that the calling shell exported; without one, it is the
# folder make runs in.
HERE := $(if $(filter environment command line,$(origin PWD)),$(PWD),$(CURDIR))
# Tests run side by side, one per processor.
JOBS := $(shell nproc 2>/dev/null || echo 2)

# Run through sudo, in a clone that belongs to the user who called sudo:
# the packages are installed as root, and then the same make runs as that
# user, so that build/ stays theirs to write and the program runs as them.
# (An ordinary user needs no sudo at all: ensure-deps asks for it for the
# package install alone.)
# An install is the one step that needs root: the program is built as the
# user, and then installed by this make, as root (INSTALLING_AS_ROOT).
OWNER_SWITCH :=
ifneq ($(and $(SUDO_USER),$(SUDO_UID),$(if $(INSTALLING_AS_ROOT),,yes)),)
ifeq ($(shell id -u):$(shell stat -c %u "$(ROOT)"),0:$(SUDO_UID))
OWNER_SWITCH := yes
endif
endif

ifeq ($(OWNER_SWITCH),yes)
GOALS := $(or $(MAKECMDGOALS),run)
.PHONY: $(GOALS)
$(GOALS):
	@"$(ROOT)/scripts/ensure-deps" $(if $(filter test windows-test pictures fuzz,$@),test,$(if $(filter package,$@),package,run))
ifneq ($(filter install uninstall,$(GOALS)),)
	@cd "$(HERE)" && sudo -u "$(SUDO_USER)" -- $(MAKE) --no-print-directory \
	  -f "$(ROOT)/Makefile" build PWD="$(HERE)"
	@cd "$(HERE)" && exec $(MAKE) --no-print-directory -f "$(ROOT)/Makefile" $@ \
	  INSTALLING_AS_ROOT=yes PWD="$(HERE)"
else
	@cd "$(HERE)" && exec sudo -u "$(SUDO_USER)" -- $(MAKE) --no-print-directory \
	  -f "$(ROOT)/Makefile" $@ PWD="$(HERE)"
endif
else

# A build folder copied from another clone (a clone copied whole, build/
# and all) names that clone's sources in its cache, and cmake refuses it:
# such a folder is made anew. $(call fresh,NAME) checks build/NAME.
define fresh
@cache="$(ROOT)/build/$(1)/CMakeCache.txt"; \
if [ -f "$$cache" ]; then \
  made_for=$$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$$cache"); \
  if [ "$$(cd "$$made_for" 2>/dev/null && pwd -P)" != "$$(cd "$(ROOT)" && pwd -P)" ]; then \
    echo "pelmora: build/$(1) was made for the sources in $$made_for; making it anew" >&2; \
    rm -rf "$(ROOT)/build/$(1)"; \
  fi; \
fi
endef

.PHONY: run build test windows-test pictures package bench fuzz deps build-deps clean format \
  install uninstall

run: build
	@cd "$(HERE)" && exec "$(ROOT)/build/release/pelmora"

build: build-deps
	$(call fresh,release)
	@cmake --preset release -S "$(ROOT)" >/dev/null
	@cmake --build "$(ROOT)/build/release"

test: deps
	@# The optimiser finds warnings that the checked build does not: the
	@# release program is built with warnings as errors too.
	$(call fresh,release-check)
	cmake --preset release-check -S "$(ROOT)"
	cmake --build "$(ROOT)/build/release-check"
	$(call fresh,test)
	cmake --preset test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/test"
	cd "$(ROOT)" && ctest --preset test -j $(JOBS)
	@$(MAKE) --no-print-directory -f "$(ROOT)/Makefile" windows-test

# pelmora.exe and the Windows suite, cross-built and run under wine.
windows-test: deps
	$(call fresh,windows-test)
	cmake --preset windows-test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/windows-test"
	cd "$(ROOT)" && ctest --preset windows-test -j $(JOBS)

# The README's pictures of the screens, taken anew from real runs.
pictures: deps
	$(call fresh,test)
	cmake --preset test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/test" --target pelmora_e2e_tests
	PELMORA_WRITE_PICTURES=1 "$(ROOT)/build/test/tests/pelmora_e2e_tests" --gtest_filter='ReadmePictures.*'

# The Debian package of the release program, its manual page and guide, and
# the zip of pelmora.exe with the guide and the licence for Windows.
package: build
	@"$(ROOT)/scripts/ensure-deps" package
	@rm -rf "$(ROOT)/build/package"
	@cpack --config "$(ROOT)/build/release/CPackConfig.cmake" -G DEB -B "$(ROOT)/build/package" \
	  >"$(ROOT)/build/release/cpack.log" 2>&1 || { cat "$(ROOT)/build/release/cpack.log"; exit 1; }
	@ls "$(ROOT)"/build/package/*.deb
	$(call fresh,windows-release)
	@cmake --preset windows-release -S "$(ROOT)" >/dev/null
	@cmake --build "$(ROOT)/build/windows-release"
	@"$(ROOT)/scripts/pack-windows-zip" "$(ROOT)/build/windows-release/pelmora.exe" \
	  "$(ROOT)/build/windows-release/PELMORA.TXT" "$(ROOT)/build/package"

# Speed, output economy, latency and file access of the release program,
# side by side with the least the job can cost, dd and Python; fails when a
# goal is missed. The results go to build/bench; RECORD=1 also writes them
# into bench/RESULTS.md.
bench: build
	@"$(ROOT)/bench/ensure-bench-deps"
	@/usr/bin/python3 "$(ROOT)/bench/bench.py" $(if $(RECORD),--record)

# Every fuzz target for FUZZ_SECONDS each, all at once; the inputs they find
# are kept in build/fuzz-corpus for the next run, a crashing one in
# build/test/fuzz/artifacts.
FUZZ_SECONDS ?= 300
fuzz: deps
	$(call fresh,test)
	cmake --preset test -S "$(ROOT)"
	cmake --build "$(ROOT)/build/test"
	cd "$(ROOT)" && PELMORA_FUZZ_SECONDS=$(FUZZ_SECONDS) PELMORA_FUZZ_CORPUS="$(ROOT)/build/fuzz-corpus" \
	  ctest --preset test -L fuzz -j 6 --timeout $$(( $(FUZZ_SECONDS) + 120 )) --verbose

deps:
	@"$(ROOT)/scripts/ensure-deps" test

build-deps:
	@"$(ROOT)/scripts/ensure-deps" run

# `make install` as the GNU conventions have it: PREFIX (/usr/local unless
# given) and DESTDIR for a staged install; the program, its manual page,
# PELMORA.TXT and the bash completion, laid out as the .deb lays them out,
# with the manual page naming PELMORA.TXT where this install puts it. What
# only the package carries (the lintian overrides) is left to it.
# `make uninstall` removes the same files, and the folders that an install
# made once they are empty. RELEASE_DIR is the built tree to install from;
# the default one is built first.
PREFIX ?= /usr/local
RELEASE_DIR ?= $(ROOT)/build/release
INSTALL_FROM := $(if $(INSTALLING_AS_ROOT),,$(if $(filter $(ROOT)/build/release,$(RELEASE_DIR)),build))
# The parts of the install rules that make install lays out.
INSTALL_PARTS := program page
# The folders that an install made, kept with the guide for the uninstall,
# one a line below DESTDIR.
MADE_FOLDERS = $(DESTDIR)$(PREFIX)/share/doc/pelmora/.installed-folders

# Lays out what an install lays out into the folder $$stage.
define stage_install
for part in $(INSTALL_PARTS); do \
  DESTDIR="$$stage" cmake --install "$(RELEASE_DIR)" --prefix "$(PREFIX)" --component "$$part" \
    >/dev/null || exit 1; \
done
endef

# The folders an install would make are found by laying it out apart first:
# those that do not exist yet are noted, added to what earlier installs
# noted.
install: $(INSTALL_FROM)
	@stage=$$(mktemp -d) && trap 'rm -rf "$$stage"' EXIT && \
	  $(stage_install) && \
	  made=$$(cd "$$stage" && find . -mindepth 1 -type d | while IFS= read -r folder; do \
	    [ -d "$(DESTDIR)/$${folder#./}" ] || printf '%s\n' "$${folder#.}"; done) && \
	  for part in $(INSTALL_PARTS); do \
	    DESTDIR="$(DESTDIR)" cmake --install "$(RELEASE_DIR)" --prefix "$(PREFIX)" \
	      --component "$$part" || exit 1; \
	  done && \
	  { cat "$(MADE_FOLDERS)" 2>/dev/null; [ -z "$$made" ] || printf '%s\n' "$$made"; } | \
	    LC_ALL=C sort -u >"$$stage/made" && \
	  if [ -s "$$stage/made" ]; then cp "$$stage/made" "$(MADE_FOLDERS)"; fi

# What to remove is what an install lays out: it is staged apart to be
# listed, so that nothing else under PREFIX is touched. Folders go deepest
# first, and only those an install made, once nothing else is left in them.
uninstall: $(INSTALL_FROM)
	@stage=$$(mktemp -d) && trap 'rm -rf "$$stage"' EXIT && \
	  $(stage_install) && \
	  (cd "$$stage" && find . ! -type d) | while IFS= read -r file; do \
	    rm -f -- "$(DESTDIR)/$${file#./}" && echo "removed $(DESTDIR)/$${file#./}"; \
	  done; \
	  if [ -f "$(MADE_FOLDERS)" ]; then \
	    LC_ALL=C sort -r "$(MADE_FOLDERS)" >"$$stage/made" && rm -f -- "$(MADE_FOLDERS)" && \
	    while IFS= read -r folder; do \
	      rmdir -- "$(DESTDIR)$$folder" 2>/dev/null && echo "removed $(DESTDIR)$$folder/"; \
	    done <"$$stage/made"; \
	  fi; \
	  rmdir -- "$(DESTDIR)$(PREFIX)/share/doc/pelmora" 2>/dev/null; true

format:
	cd "$(ROOT)" && git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' | \
	  xargs -0 clang-format -i

clean:
	rm -rf "$(ROOT)/build"

endif
