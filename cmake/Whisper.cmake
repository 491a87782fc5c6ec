# The speech engine. By default it is built from the pinned source that scripts/setup unpacks
# into third_party/whisper.cpp; QUILLVANE_WHISPER_SOURCE_DIR names another source folder, and
# QUILLVANE_USE_SYSTEM_WHISPER=ON takes an installed whisper package instead.
option(QUILLVANE_USE_SYSTEM_WHISPER "Use an installed whisper package" OFF)
set(QUILLVANE_WHISPER_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/whisper.cpp"
    CACHE PATH "whisper.cpp source folder")

if(QUILLVANE_USE_SYSTEM_WHISPER)
    find_package(whisper REQUIRED)
    set(QUILLVANE_WHISPER_TARGET whisper)
else()
    if(NOT EXISTS "${QUILLVANE_WHISPER_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "whisper.cpp source not found in ${QUILLVANE_WHISPER_SOURCE_DIR}: run scripts/setup")
    endif()
    set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
    set(WHISPER_BUILD_TESTS OFF CACHE BOOL "" FORCE)
    set(WHISPER_BUILD_SERVER OFF CACHE BOOL "" FORCE)
    # The benchmarks compare with a whisper-cli of whisper.cpp's own build (bench/), not this one.
    set(WHISPER_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
    set(WHISPER_ALL_WARNINGS OFF CACHE BOOL "" FORCE)
    set(GGML_CCACHE OFF CACHE BOOL "" FORCE)
    # OpenMP, not ggml's own worker threads. ggml's threads are created anew for every graph and
    # wait for each other at every step by spinning without end, so once one of them loses its
    # core to other work (a build, a video call) all the others spin until it gets it back: on a
    # busy 8-core machine a 9.6 s clip took 10 s on 1 thread and 555 s on 7. libgomp's team stays
    # alive between graphs and sleeps after a short spin, which kept the same clip at 10.7 s on 7
    # threads pinned to 4 busy processors, and is as fast as ggml's threads on an idle machine.
    # libgomp keeps one team per thread that starts a computation and spins less once the teams
    # outnumber the processors, so the engine computes on two long-lived threads only (one for
    # final passes, one for live passes) whose teams together fit the processors it may use.
    set(GGML_OPENMP ON CACHE BOOL "" FORCE)
    # whisper.cpp is compiled as its own release build is, whatever the application's build
    # type: with -O2 (RelWithDebInfo) a transcription takes 1.3-1.5 times as long. The variables
    # set here are seen by the subproject only.
    option(QUILLVANE_WHISPER_DEBUG_INFO "Compile whisper.cpp with debug information" OFF)
    set(quillvane_whisper_flags "-O3 -DNDEBUG")
    if(QUILLVANE_WHISPER_DEBUG_INFO)
        string(APPEND quillvane_whisper_flags " -g")
    endif()
    foreach(language C CXX)
        foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
            set(quillvane_saved_${language}_${config} "${CMAKE_${language}_FLAGS_${config}}")
            set(CMAKE_${language}_FLAGS_${config} "${quillvane_whisper_flags}")
        endforeach()
    endforeach()
    set(CMAKE_AUTOMOC OFF)
    add_subdirectory("${QUILLVANE_WHISPER_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/whisper.cpp" EXCLUDE_FROM_ALL SYSTEM)
    set(CMAKE_AUTOMOC ON)
    foreach(language C CXX)
        foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
            set(CMAKE_${language}_FLAGS_${config} "${quillvane_saved_${language}_${config}}")
        endforeach()
    endforeach()
    set(QUILLVANE_WHISPER_TARGET whisper)
endif()
