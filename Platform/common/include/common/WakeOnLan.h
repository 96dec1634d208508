// Wake-on-LAN magic packet and ICMP echo, sent by HelperService for the
// helper tool and by the framework's device access, and carried by the
// filter among its common utilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kMagicPacketSize = 108;
inline constexpr unsigned short kMagicPacketPort = 9;

// Six 0xFF, the MAC repeated 16 times, then the password field. A MAC text
// counts only with exactly six ":"-separated hexadecimal pieces (else all
// zero); a password counts only with 1 to 6 bytes (else all zero). Either may be null.
void ZRBuildMagicPacket(const char* mac, const char* password, unsigned char packet[kMagicPacketSize]);

// A MAC address as users write it, six bytes of one or two hexadecimal
// digits separated by ":" or by "-" ("00:11:22:aa:bb:cc", "00-11-22-AA-BB-CC"),
// in the ":" form the magic packet's builder reads; empty for any other text
// (so no packet goes out for an address nobody meant).
std::string ZRCanonicalMacAddress(const char* text);

// One magic packet by UDP broadcast to port 9 of address (255.255.255.255
// when address is null or not a dotted IPv4 address). 0 when handed to the
// socket, -1 without a socket, the failing call's result when broadcast
// cannot be switched on.
int SendMagicPacket(const char* address, const char* mac, const char* password);

// Internet checksum (RFC 1071) of a buffer, in the byte order of the buffer.
uint16_t icmpChecksum(const void* bytes, std::size_t length);

// Sends one ICMP echo request to a dotted IPv4 address and waits up to
// timeoutMs for an echo reply from that address: 1 when one came, else 0.
// An empty or non-numeric address gives 0 at once; no socket or a failed
// send gives 0 after the time-out.
int sendEchoAndRecvReply(const char* address, int64_t timeoutMs);
