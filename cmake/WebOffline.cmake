# After each link of the browser build (cmake -P, from cmake/Web.cmake): lays out what the page
# needs beside the generated files to be installed and played offline. WEB is the build folder,
# SRC the source's web/ folder, ICONS the native build's page icons (velotunnel --write-web-icons).
#  - index.html: the generated page with the files' own sizes for its loading bar;
#  - manifest.webmanifest and the icons;
#  - sw.js: the service worker, named for this build by a hash of every file it keeps, so a new
#    build is a new worker with a cache of its own;
#  - a gzip -9 copy (.gz) and, with Debian's brotli there, a brotli copy (.br) of the wasm, the
#    data and the scripts, which deploy/nginx-web.conf sends as they are (compressing megabytes
#    for every download would cost the server more than the whole transfer).
foreach(name WEB SRC ICONS)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "WebOffline.cmake needs -D${name}=...")
  endif()
endforeach()

foreach(icon icon-192.png icon-512.png icon-maskable-512.png)
  if(NOT EXISTS "${ICONS}/${icon}")
    message(FATAL_ERROR "${ICONS}/${icon} is missing: build the game (its velotunnel "
                        "--write-web-icons step) first")
  endif()
  file(COPY_FILE "${ICONS}/${icon}" "${WEB}/${icon}" ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE "${SRC}/manifest.webmanifest" "${WEB}/manifest.webmanifest" ONLY_IF_DIFFERENT)

file(SIZE "${WEB}/velotunnel.wasm" wasm_size)
file(SIZE "${WEB}/velotunnel.data" data_size)
file(READ "${WEB}/velotunnel.html" page)
string(REPLACE "/*VT-SIZES*/{}/*VT-SIZES*/" "{ wasm: ${wasm_size}, data: ${data_size} }" page
       "${page}")
file(WRITE "${WEB}/index.html.new" "${page}")
file(COPY_FILE "${WEB}/index.html.new" "${WEB}/index.html" ONLY_IF_DIFFERENT)
file(REMOVE "${WEB}/index.html.new")

set(kept index.html velotunnel.js velotunnel.worker.js velotunnel.wasm velotunnel.data
         manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
set(hashes "")
set(VT_WEB_PRECACHE "'./'")
foreach(f ${kept})
  if(NOT EXISTS "${WEB}/${f}")
    continue()  # an emscripten without a separate worker script
  endif()
  file(SHA256 "${WEB}/${f}" h)
  string(APPEND hashes "${f} ${h}\n")
  if(NOT f STREQUAL "index.html")
    string(APPEND VT_WEB_PRECACHE ", '${f}'")
  endif()
endforeach()
string(SHA256 VT_WEB_VERSION "${hashes}")
string(SUBSTRING "${VT_WEB_VERSION}" 0 16 VT_WEB_VERSION)
configure_file("${SRC}/sw.js" "${WEB}/sw.js" @ONLY)

find_program(VT_GZIP gzip REQUIRED)
find_program(VT_BROTLI brotli)
foreach(f velotunnel.wasm velotunnel.data velotunnel.js velotunnel.worker.js sw.js)
  if(NOT EXISTS "${WEB}/${f}")
    continue()
  endif()
  # -n: no name or time inside, so the same build gives the same bytes.
  execute_process(COMMAND ${VT_GZIP} -9 -n -k -f "${WEB}/${f}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${WEB}/${f} failed")
  endif()
  if(VT_BROTLI)
    execute_process(COMMAND ${VT_BROTLI} -q 11 -f -k "${WEB}/${f}" -o "${WEB}/${f}.br"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli ${WEB}/${f} failed")
    endif()
  else()
    file(REMOVE "${WEB}/${f}.br")  # an old one would be sent for a newer file
  endif()
endforeach()
