// A small static server for the built page, on 127.0.0.1 only.
//   node serve.mjs DIR [PORT]      PORT 0 (the default) takes a free one
// Prints "Barrowdeep: http://127.0.0.1:PORT/" once listening. Serves only plain files inside
// DIR (no listings, no hidden files). Used by scripts/serve-web.sh and the browser tests.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { resolve, sep, extname } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.wav': 'audio/wav', '.dat': 'application/octet-stream',
};

// Starts serving `dir`; `fail(name)` may name files to answer with 404 (for tests).
export function serve(dir, port = 0, fail = () => false) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const path = resolve(root, '.' + name);
    const inside = path.startsWith(root + sep) && !name.split('/').some((p) => p.startsWith('.'));
    if (req.method !== 'GET' || !inside || fail(name.slice(1))) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    try {
      const body = await readFile(path);
      res.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir = '.', port = '0'] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`Barrowdeep: http://127.0.0.1:${server.address().port}/`);
}
