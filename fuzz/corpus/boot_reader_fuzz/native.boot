directory /var/named
primary	zone.tld	zone.tld.dns ; the main zone
include other.boot
sortlist 10.0.0.0
check-names primary warn
primary zone.tld other.dns
