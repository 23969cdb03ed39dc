# The hooks online, in a process of its own.
net_online_test(net_online_hooks_online_tests net_online_hooks_tests OnlineHooksOnline.* "VOSK_ONLINE=1")
