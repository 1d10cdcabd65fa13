// The page's own scripts made small before they are hashed and served: terser (Debian's
// node-terser) on each file named, in place. Names the page, the game and the tests read
// (Module.trelvask..., window.trelvask...) are properties and globals: they stay.
//   node web/minify.mjs FILE...
import fs from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
let terser;
try {
  terser = require("terser");
} catch (e) {
  console.error("minify.mjs: terser is missing (Debian's node-terser; scripts/deps --web installs it, " +
                "NODE_PATH=/usr/share/nodejs finds it): " + e.message);
  process.exit(1);
}
for (const file of process.argv.slice(2)) {
  const result = await terser.minify(fs.readFileSync(file, "utf8"), { compress: true, mangle: true });
  fs.writeFileSync(file, result.code + "\n");
}
