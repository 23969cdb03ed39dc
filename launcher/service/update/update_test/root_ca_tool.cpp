// root_ca_tool add|remove CERT.der: puts a test CA into the Root store of the
// Wine prefix, or takes it out again. WinHTTP trusts a CA only when an
// earlier process added it, so the test scripts run this before and after.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: root_ca_tool add|remove CERT.der\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<BYTE> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) {
    std::fprintf(stderr, "root_ca_tool: can't read the certificate\n");
    return 1;
  }
  const std::wstring action = argv[1];
  if (action == L"add") {
    if (!CertAddEncodedCertificateToSystemStoreW(L"Root", der.data(), DWORD(der.size()))) {
      std::fprintf(stderr, "root_ca_tool: adding failed (%lu)\n", GetLastError());
      return 1;
    }
    return 0;
  }
  PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), DWORD(der.size()));
  HCERTSTORE store = CertOpenSystemStoreW(0, L"Root");
  if (!wanted || !store) return 1;
  int removed = 0;
  while (PCCERT_CONTEXT found =
             CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr)) {
    if (!CertDeleteCertificateFromStore(found)) break;  // frees `found`
    ++removed;
  }
  CertCloseStore(store, 0);
  CertFreeCertificateContext(wanted);
  return removed > 0 ? 0 : 1;
}
