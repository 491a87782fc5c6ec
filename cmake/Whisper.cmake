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
    set(WHISPER_BUILD_EXAMPLES ${QUILLVANE_BUILD_BENCH} CACHE BOOL "" FORCE)
    set(WHISPER_ALL_WARNINGS OFF CACHE BOOL "" FORCE)
    set(GGML_CCACHE OFF CACHE BOOL "" FORCE)
    # ggml's own worker threads instead of OpenMP: OpenMP keeps a team of threads for every thread
    # that ever transcribed, and once a live pass and a final pass have run on two workers those
    # teams outnumber the cores, and OpenMP stops spinning between the steps of every later
    # transcription, which then takes about twice as long.
    set(GGML_OPENMP OFF CACHE BOOL "" FORCE)
    set(CMAKE_AUTOMOC OFF)
    add_subdirectory("${QUILLVANE_WHISPER_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/whisper.cpp" EXCLUDE_FROM_ALL SYSTEM)
    set(CMAKE_AUTOMOC ON)
    set(QUILLVANE_WHISPER_TARGET whisper)
endif()
