# The layer reaches Direct3D 12 and DXGI; its tests also compile small shaders.
target_link_libraries(gv_host PUBLIC d3d12 dxgi)
set(GV_TEST_LIBS gv_host gv_game_vosk12 d3dcompiler_47)
