;
; boot file for alpha
;
directory C:\\dns
cache . cache.dns
primary zone.tld zone.tld.dns
primary 2.0.192.in-addr.arpa 192.0.2.rev
secondary other.tld 192.0.2.7 192.0.2.8 other.tld.sec
forwarders 192.0.2.53 192.0.2.54
options forward-only query-log
limit transfers-in 10
limit datasize 64M
xfrnets 192.0.2.0&255.255.255.0
bogusns 198.51.100.1
slave
