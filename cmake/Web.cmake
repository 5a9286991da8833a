# The browser build (configured with emcmake): the game alone, as a page. The third-party
# libraries come from scripts/web-deps (VT_WEB_DEPS, a prefix built from Debian's sources), the
# game's assets from a native build (VT_WEB_ASSETS), the header-only libraries from the system.
# The desktop backends a page cannot have are swapped for web/: fetch for libcurl, stb_vorbis for
# libsndfile (and the browser's own decoder, libvorbis's encoder for a player's song), IndexedDB
# flushes for a disk, the browser's file picker, the analysis's own onset detector for aubio's;
# EGL's off-screen surface is left out (web/BrowserStubs.cpp says so where it would be used).
set(VT_WEB_DEPS "" CACHE PATH "Prefix of the browser build's libraries (scripts/web-deps prints it)")
set(VT_WEB_ASSETS "" CACHE PATH "The game's built assets folder (a native build's assets/)")
set(VT_WEB_ICONS "" CACHE PATH "The page's install icons (a native build's web-icons/)")
if(NOT EXISTS "${VT_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "VT_WEB_DEPS=${VT_WEB_DEPS} has no libSDL2.a: run scripts/web-deps first")
endif()
if(NOT EXISTS "${VT_WEB_ASSETS}/catalog.json")
  message(FATAL_ERROR "VT_WEB_ASSETS=${VT_WEB_ASSETS} has no catalog.json: build the game first")
endif()
if(NOT EXISTS "${VT_WEB_ICONS}/icon-512.png")
  message(FATAL_ERROR "VT_WEB_ICONS=${VT_WEB_ICONS} has no icon-512.png: build the game first")
endif()

file(GLOB vt_web_game CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/art/*.cpp ${PROJECT_SOURCE_DIR}/boot/*.cpp ${PROJECT_SOURCE_DIR}/content/*.cpp
  ${PROJECT_SOURCE_DIR}/run/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/audio/*.cpp ${PROJECT_SOURCE_DIR}/ads/*.cpp
  ${PROJECT_SOURCE_DIR}/scene/*.cpp ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*/*.cpp ${PROJECT_SOURCE_DIR}/web/*.cpp)
# Replaced by web/ or not in a page at all.
list(FILTER vt_web_game EXCLUDE REGEX
  "/platform/(net/HttpClient|format/AudioStreams|render/OffscreenSurface|analysis/(AubioOnsets|Aubio)|device/(Persist|FilePicker))\\.cpp$")

find_path(VT_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(VT_GLM_DIR glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(VT_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only these folders of the system's headers, never /usr/include itself (its C library is not
# the page's).
set(vt_web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${vt_web_headers})
file(CREATE_LINK ${VT_NLOHMANN_DIR}/nlohmann ${vt_web_headers}/nlohmann SYMBOLIC)
file(CREATE_LINK ${VT_GLM_DIR}/glm ${vt_web_headers}/glm SYMBOLIC)

set(vt_web_flags -pthread -fexceptions)
add_executable(velotunnel ${vt_web_game})
set_target_properties(velotunnel PROPERTIES SUFFIX ".html")
# Quiet here only: a few desktop-only members go unread (a libsndfile handle, EGL handles), the
# compiler finds the routines' coroutine types through web/compat's names under their old home,
# and clang reads the store's one SQL statement split over two lines as a missing comma.
target_compile_options(velotunnel PRIVATE ${vt_web_flags} ${VT_WARNINGS} -Wno-unused-private-field
  -Wno-deprecated-experimental-coroutine -Wno-string-concatenation)
target_include_directories(velotunnel PRIVATE ${PROJECT_SOURCE_DIR})
target_include_directories(velotunnel SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/web/compat
  ${VT_WEB_DEPS}/include ${VT_WEB_DEPS}/include/SDL2 ${vt_web_headers} ${VT_STB_DIR})
target_link_libraries(velotunnel PRIVATE
  ${VT_WEB_DEPS}/lib/libSDL2_ttf.a ${VT_WEB_DEPS}/lib/libfreetype.a ${VT_WEB_DEPS}/lib/libSDL2.a
  ${VT_WEB_DEPS}/lib/libzip.a ${VT_WEB_DEPS}/lib/libz.a ${VT_WEB_DEPS}/lib/libsqlite3.a
  ${VT_WEB_DEPS}/lib/libvorbisenc.a ${VT_WEB_DEPS}/lib/libvorbis.a ${VT_WEB_DEPS}/lib/libogg.a)

set(vt_fonts /usr/share/fonts/truetype/dejavu)
# Threads started with the page: the game's main() waits until each has loaded the game's code (a
# parse of the script and an instance of the wasm apiece, on a busy phone a tenth of a second each).
# The boot has two threads at once (the ad network's, the promotion logo's decoder), adding a song
# two more (the import's, and its encoder's beside the analysis). Any further thread starts on a
# worker made when it is asked for, once the main thread is back in the browser's hands; nothing
# on the main thread waits for a thread to finish (songs are decoded as they play, a player's song
# is decoded on the import's own thread).
set(vt_web_threads 4)
set(vt_web_link
  ${vt_web_flags} -lopenal -lidbfs.js
  -sUSE_PTHREADS=1 -sPTHREAD_POOL_SIZE=${vt_web_threads} -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
  -sMAXIMUM_MEMORY=1073741824 -sTOTAL_STACK=1048576 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFULL_ES3=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  "-sEXPORTED_RUNTIME_METHODS=[ccall,FS,addRunDependency,removeRunDependency]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  # SHELL: keeps each option with its value (CMake drops repeated options otherwise).
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${VT_WEB_ASSETS}@/assets"
  "SHELL:--preload-file ${vt_fonts}/DejaVuSans.ttf@${vt_fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${vt_fonts}/DejaVuSans-Bold.ttf@${vt_fonts}/DejaVuSans-Bold.ttf")
target_link_options(velotunnel PRIVATE ${vt_web_link})
set_property(TARGET velotunnel APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/web/pre.js ${PROJECT_SOURCE_DIR}/web/shell.html
  ${PROJECT_SOURCE_DIR}/web/sw.js ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest
  ${PROJECT_SOURCE_DIR}/cmake/WebOffline.cmake)
# The page is served as the folder's index, with its manifest, icons and service worker
# (cmake/WebOffline.cmake).
add_custom_command(TARGET velotunnel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_BINARY_DIR} -DSRC=${PROJECT_SOURCE_DIR}/web
          -DICONS=${VT_WEB_ICONS} -P ${PROJECT_SOURCE_DIR}/cmake/WebOffline.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_target_properties(velotunnel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
