set(GV_TEST_LIBS gv_host gv_game_vosk12 d3dcompiler_47)
