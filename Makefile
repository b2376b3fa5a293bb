# OpenBench, the field's distributed testing framework, builds an engine with
# "make -j EXE=<name>" (and optionally CXX=<compiler>) in the engine's folder,
# then reads "<name> bench". This does the release build through CMake in a
# folder of its own and puts the engine at EXE.
EXE ?= veldor
BUILD_DIR ?= build-openbench
# make's own default CXX (g++) is not a choice: then CMake picks, as for the README's build.
ifneq ($(origin CXX),default)
COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all clean
all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(COMPILER) -DVELDOR_TESTS=OFF
	+cmake --build $(BUILD_DIR) --target veldor
	cp $(BUILD_DIR)/bin/veldor $(EXE)

clean:
	rm -rf $(BUILD_DIR) $(EXE)
