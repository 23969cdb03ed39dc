# The key comparison's hook runs for every pair of rows the game's database
# sorts; the page map and the last key layout are its data.
gv_small_code_model(gv_game_vosk12 game_fixes.cpp)
