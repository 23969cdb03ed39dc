# The file-read events run twice per guest file read; the ring and the watch
# are their data.
gv_small_code_model(gv_game_vosk12 file_read_events.cpp)
