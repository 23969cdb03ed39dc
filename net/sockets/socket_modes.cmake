# Guest sockets online, each mode in a process of its own: the first sockets
# of a process, the loopback rule against the peers of loopback_peer.py, and
# a copy outside 127/8.
net_online_test(net_sockets_first_tests net_sockets_tests FirstSockets.* "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2")
net_online_test(net_sockets_online_tests net_sockets_tests LoopbackSockets.* "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2"
                PEERS)
net_online_test(net_sockets_no_loopback_tests net_sockets_tests NoLoopbackSockets.*
                "VOSK_ONLINE=1;VOSK_NET_IP=192.168.1.20")
