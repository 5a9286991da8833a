# The game's own classes, one library per layer, each linked only to the layers below it:
#
#   app > scene > boot > ui > ads > run > model (audio and content) ; art beside the model ;
#   all > platform
#
# Each layer compiles against a view of the tree (vt_include_view) that holds its own folder and
# the folders below it, so an include that runs up a layer does not build. News that goes up (a
# run finished, a download failed, an ad reward) is an event the upper layer subscribes to where
# the scene is wired (scene/LayerWiring.h).
# vt_game_layer(NAME FOLDERS... [SEES folders...] [LINKS targets...]): the library vt_game_NAME
# from FOLDERS/*.cpp, seeing FOLDERS, the SEES folders and the platform, linked PUBLIC to LINKS.
function(vt_game_layer name)
  cmake_parse_arguments(L "" "" "SEES;LINKS" ${ARGN})
  set(folders ${L_UNPARSED_ARGUMENTS})
  vt_include_view(view platform ${L_SEES} ${folders})
  set(globs)
  foreach(folder ${folders})
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(VT_LIBRARY_VIEW ${view})
  vt_library(vt_game_${name} ${sources})
  target_link_libraries(vt_game_${name} PUBLIC vt_platform ${L_LINKS})
endfunction()

# The model: the sound and the content (catalog, progress, levels, the player's songs, settings)
# are one layer; the music and effects players read the settings.
vt_game_layer(model audio content)
vt_game_layer(art art)
vt_game_layer(run run SEES audio content LINKS vt_game_model)
vt_game_layer(ads ads SEES audio content run LINKS vt_game_run)
vt_game_layer(ui ui SEES audio content run ads art LINKS vt_game_ads vt_game_art)
vt_game_layer(boot boot SEES audio content run ads art ui LINKS vt_game_ui)
vt_game_layer(scene scene SEES audio content run ads art ui boot LINKS vt_game_boot)

# Everything the app, the tests and the benchmarks link: the top layer and all below it.
add_library(vt_game INTERFACE)
target_link_libraries(vt_game INTERFACE vt_game_scene)
