// The WebAssembly is embedded in the page as base64: it is compiled from
// there, so that loading it asks for no address at all (the page's policy
// forbids every connection, a data: address included).
Module['instantiateWasm'] = function (imports, receive) {
  WebAssembly.instantiate(getBinary(wasmBinaryFile), imports).then(function (result) {
    receive(result['instance']);
  }, function () {
    // The converter is compiled for WebAssembly with 128-bit vectors; an
    // older browser refuses it, and the page says so instead of loading on.
    document.getElementById('status').textContent = 'This browser cannot run the converter: ' +
      'it needs WebAssembly with 128-bit vectors (Chrome or Edge 91, Firefox 89, Safari 16.4 ' +
      'or later).';
  });
  return {};
};
