# The indirect call is the hottest path of the host.
gv_small_code_model(gv_host call_indirect.cpp)
