"""What the gallery's and the browser tests share: one gallery rendered and one headless Chromium
for the whole run, as each takes seconds."""

import os
import shutil
import tempfile

import pytest
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

from support import run_example

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-quic", "--window-size=1400,1100",
                  "--force-device-scale-factor=1"]


@pytest.fixture(scope="session")
def browser():
    profile = tempfile.mkdtemp(prefix="pv-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in CHROMIUM_FLAGS + [f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    try:
        # The browser is only the client: the sanitizer runtime that the sanitized
        # suite preloads for the module stays out of it.
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver", env=env),
                                  options=options)
    except (WebDriverException, OSError) as e:
        shutil.rmtree(profile, ignore_errors=True)
        pytest.skip(f"Chromium cannot start: {str(e).strip().splitlines()[0] if str(e).strip() else type(e).__name__}")
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


@pytest.fixture(scope="session")
def gallery_run(tmp_path_factory):
    """(folder, printed output) of examples/gallery.py, run once as a user runs it."""
    folder = tmp_path_factory.mktemp("gallery")
    return folder, run_example("gallery.py", folder, timeout=300)
