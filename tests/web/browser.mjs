// Headless Chromium (the system's, never a downloaded one) driven through
// puppeteer-core, and the built page served as web/serve.mjs serves it.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';

const require = createRequire(fileURLToPath(new URL('../../web/package.json', import.meta.url)));
const puppeteer = require('puppeteer-core');

export const repository = fileURLToPath(new URL('../..', import.meta.url));
export const pageFolder = process.env.VELDOR_WEB_DIR || join(repository, 'build-wasm/web');

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH');
}

// A browser and the page's server (serve's options); close() ends both.
export async function openBrowser(options) {
  const server = await serve(pageFolder, 0, options);
  const profile = mkdtempSync(join(tmpdir(), 'veldor-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    browser,
    server,
    origin,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new tab on the page at path, its console errors and page errors
// gathered in errors.
export async function openPage(session, path = '/', viewport = { width: 1280, height: 860 }) {
  const tab = await session.browser.newPage();
  await tab.setViewport(viewport);
  const errors = [];
  tab.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  tab.on('pageerror', (error) => errors.push(String(error)));
  tab.on('requestfailed', (request) => errors.push('request failed: ' + request.url()));
  await tab.goto(session.origin + path, { waitUntil: 'load' });
  return { tab, errors };
}

// Waits for the engine's first readyok.
export function engineReady(tab, timeout = 30000) {
  // Polled by time: a tab behind another gets no animation frames.
  return tab.waitForFunction(() => window.veldorPage && window.veldorPage.ready, { timeout, polling: 100 });
}

// Closes every tab left open and empties what the page kept in the browser,
// so that the next test opens the page as a first visit does.
export async function closeTabs(session) {
  for (const tab of await session.browser.pages()) if (tab.url() !== 'about:blank') await tab.close();
  const tab = await session.browser.newPage();
  await tab.goto(session.origin + '/nothing-here');
  await tab.evaluate(() => localStorage.clear());
  await tab.close();
}
