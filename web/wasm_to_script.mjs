// Writes the module's wasm as a script for pages opened from a folder
// (file://), where the browser refuses to fetch urok.wasm: the script sets
// window.urokWasm to the bytes in base64.
//
//   node wasm_to_script.mjs urok.wasm urok-wasm.js
import fs from 'node:fs';

const [from, to] = process.argv.slice(2);
const base64 = fs.readFileSync(from).toString('base64');
fs.writeFileSync(to, `window.urokWasm = '${base64}';\n`);
