# The web build's program: morvax.js and morvax.wasm for the page in web/ (scripts/web.sh).
#
# One browser thread: the kit's threads are cooperative fibers, which Asyncify makes
# possible; FreeType never waits, so its functions are left out of Asyncify's rewriting. Nor
# does operator new: it calls the new-handler through a pointer, which Asyncify must assume
# may wait, but the program sets none; left in, every caller that allocates (the drawing
# calls, through the damage list) would be rewritten and slowed too.

set(MORVAX_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
  "The face the page embeds")

option(MORVAX_WEB_DEBUG "Build the page with the runtime's checks and function names" OFF)

set(MORVAX_ASYNCIFY_REMOVE
  "FT_*" "ft_*" "af_*" "tt_*" "TT_*" "cff_*" "cf2_*" "ps_*" "psh_*" "t1_*"
  "T1_*" "t42_*" "sfnt_*" "gray_*" "pfr_*" "bdf_*" "pcf_*" "fnt_*" "cid_*" "afm_*"
  "FNT_*" "PCF_*" "BDF_*"
  "operator new*")
list(JOIN MORVAX_ASYNCIFY_REMOVE "," asyncify_remove)

function(morvax_package_executable target)
  target_link_options(${target} PRIVATE
    -sASYNCIFY=1
    # The page's own wait for the browser (Cooperative.cpp) suspends the program too.
    "-sASYNCIFY_IMPORTS=[kit_web_sleep]"
    "-sASYNCIFY_REMOVE=[${asyncify_remove}]"
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sTOTAL_STACK=1048576
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain]
    -lidbfs.js
    --pre-js ${PROJECT_SOURCE_DIR}/web/pre.js
    --embed-file ${MORVAX_WEB_FONT}@/fonts/DejaVuSans.ttf)
  # For finding faults: the runtime's own checks and the functions' names in stack traces.
  if(MORVAX_WEB_DEBUG)
    target_link_options(${target} PRIVATE -sASSERTIONS=2 --profiling-funcs -sASYNCIFY_DEBUG=0)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_SOURCE_DIR}/web/pre.js ${MORVAX_WEB_FONT})
endfunction()
