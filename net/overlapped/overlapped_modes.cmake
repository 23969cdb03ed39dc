# Overlapped socket I/O online, against the echo peer of loopback_peer.py.
net_online_test(net_overlapped_online_tests net_overlapped_tests LoopbackOverlapped.*
                "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2" PEERS)
