# XNet online, in a process of its own.
net_online_test(net_xnet_online_tests net_xnet_tests OnlineXNet.*
                "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2;VOSK_TULSK_HOST=10.0.0.5")
