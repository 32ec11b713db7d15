# The libraries the runtime stands on; scripts/install-deps.sh installs them.
find_package(OpenSSL 1.1.1 REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)
find_package(TBB REQUIRED COMPONENTS tbbmalloc)
