// The WebAssembly is embedded in the page as base64: it is compiled from
// there, so that loading it asks for no address at all (the page's policy
// forbids every connection, a data: address included).
Module['instantiateWasm'] = function (imports, receive) {
  WebAssembly.instantiate(getBinary(wasmBinaryFile), imports).then(function (result) {
    receive(result['instance']);
  });
  return {};
};
