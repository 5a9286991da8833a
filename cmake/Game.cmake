# The game's own classes: one library over the subsystem folders, the game's art and the scene.
file(GLOB VT_GAME_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/art/*.cpp ${PROJECT_SOURCE_DIR}/boot/*.cpp ${PROJECT_SOURCE_DIR}/content/*.cpp
  ${PROJECT_SOURCE_DIR}/run/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/audio/*.cpp ${PROJECT_SOURCE_DIR}/ads/*.cpp
  ${PROJECT_SOURCE_DIR}/scene/*.cpp)
if(VT_GAME_SOURCES)
  vt_library(vt_game ${VT_GAME_SOURCES})
  target_link_libraries(vt_game PUBLIC vt_platform)
else()
  add_library(vt_game INTERFACE)
  target_link_libraries(vt_game INTERFACE vt_platform)
endif()
