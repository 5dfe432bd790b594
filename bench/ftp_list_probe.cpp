// The FTP client's side of the listing benchmark (ftp_listing_bench.cpp), a process of its own so
// that its processor time and peak memory can be measured as the curl program's are:
//   ftp_list_probe PORT USER PASSWORD FOLDER
// logs in to 127.0.0.1:PORT, lists FOLDER into entries as the FTP tool does, prints the number of
// entries and exits 0; 1 when the login or the listing fails.
#include <cstdio>
#include <cstdlib>

#include "platform/ftp/ftp_client.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ftp_list_probe PORT USER PASSWORD FOLDER\n");
        return 2;
    }
    ftp::FtpClient client;
    const ftp::FtpResult login = client.connect({"127.0.0.1", std::atoi(argv[1]), argv[2], argv[3]});
    if (!login.done()) {
        std::fprintf(stderr, "login: %s\n", login.message().c_str());
        return 1;
    }
    ftp::FtpEntryList entries;
    const ftp::FtpResult listed = client.list(argv[4], entries);
    if (!listed.done()) {
        std::fprintf(stderr, "list: %s\n", listed.message().c_str());
        return 1;
    }
    client.disconnect();
    std::printf("%zu\n", entries.size());
    return 0;
}
