# The key comparisons run for every pair of rows the game's database sorts;
# the guest base and the page map are their data.
gv_small_code_model(gv_host key_compare_fixes.cpp)
