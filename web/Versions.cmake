# Writes the site's page and its worker, which name the files of this build: the page asks
# for the style sheet by its digest, as browsers keep style sheets by their address across
# pages, and the worker (service-worker.js) lists the SHA-256 digest of each of the site's
# files, as a JSON object, and a version named after them all; the worker ships without its
# comments (Strip.cmake).
#
#     cmake -DSITE=<folder> -DPAGE=<index.html> -DWORKER=<service-worker.js> \
#         "-DFILES=<name>;..." -P Versions.cmake
#
# PAGE and WORKER are the templates; every other file named is in SITE already.

file(SHA256 "${SITE}/quatrolle.css" style)
string(SUBSTRING "${style}" 0 16 STYLE_VERSION)
configure_file("${PAGE}" "${SITE}/index.html" @ONLY)

set(digests "")
set(all "")
foreach(name IN LISTS FILES)
    file(SHA256 "${SITE}/${name}" digest)
    list(APPEND digests "    \"${name}\": \"${digest}\"")
    string(APPEND all "${name} ${digest}\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 SITE_VERSION)
list(JOIN digests ",\n" SITE_DIGESTS)
set(SITE_DIGESTS "{\n${SITE_DIGESTS}\n}")
include("${CMAKE_CURRENT_LIST_DIR}/Strip.cmake")
file(READ "${WORKER}" worker)
strip_comments("${worker}" worker)
string(CONFIGURE "${worker}" worker @ONLY)
file(WRITE "${SITE}/service-worker.js" "${worker}")
